// The panel's copy of the ambient sound state, kept current by subscription.
import { useEffect, useState } from "react";
import { getAmbientState, subscribeAmbient } from "../ambient";

export function useAmbientMirror() {
  const [state, setState] = useState(getAmbientState);
  useEffect(() => subscribeAmbient(setState), []);
  return state;
}
