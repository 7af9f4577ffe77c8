// Entry of the packed page that every window loads.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/index.css";
import { bootstrapPage } from "./lib/bootstrap";
import ViewRouter from "./AppRoot/ViewRouter";

bootstrapPage();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <ViewRouter />
    </StrictMode>,
  );
}
