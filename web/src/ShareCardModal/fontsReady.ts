// The page's font loading: whether fonts are still on their way, and a promise of their arrival.
function pageFonts(): FontFaceSet | undefined {
  return typeof document !== "undefined" ? (document as Document & { fonts?: FontFaceSet }).fonts : undefined;
}

/** Whether the page is still loading fonts; false where the page cannot tell. */
export function fontsLoading(): boolean {
  return pageFonts()?.status === "loading";
}

/** Resolves once the page's fonts have loaded, or at once where the page cannot tell. */
export function fontsReady(): Promise<void> {
  const fonts = pageFonts();
  if (!fonts?.ready) return Promise.resolve();
  return fonts.ready.then(
    () => undefined,
    () => undefined,
  );
}
