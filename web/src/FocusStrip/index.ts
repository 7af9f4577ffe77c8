export { FocusStrip, type FocusStripProps } from "./FocusStrip";
