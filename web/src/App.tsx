// Placeholder root until the view router lands: shows which view the query asks for.
import { lazy, Suspense } from "react";

const About = lazy(() => import("./About"));

export function viewFromQuery(search: string): string {
  const view = new URLSearchParams(search).get("view");
  return view ?? "main";
}

export function App() {
  return (
    <main className="orvane-placeholder">
      <h1>Orvane</h1>
      <p data-testid="view">{viewFromQuery(window.location.search)}</p>
      <Suspense fallback={null}>
        <About />
      </Suspense>
    </main>
  );
}
