// Set-up of every page test. The first render of a lazily loaded view waits for its module to be
// transformed, which takes well over a second while many suites build at once on a shared machine:
// the async queries wait up to 5 s before they fail.
import { configure } from "@testing-library/react";

configure({ asyncUtilTimeout: 5000 });
