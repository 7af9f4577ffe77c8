// What the pages rely on of the native side, as a native test writes it: the settings keys in
// their declared order, the keys of the local API's integration info, every event name it sends,
// the slot keys of the shortcut status, the store's error texts pages match, and every native
// command with the keys of the arguments it reads.
import contract from "./native-contract.json";

export interface NativeContract {
  settingsKeys: readonly string[];
  aiIntegrationInfoKeys: readonly string[];
  events: readonly string[];
  shortcutSlots: readonly string[];
  storeErrors: Readonly<Record<string, string>>;
  commands: Readonly<Record<string, readonly string[]>>;
}

/** The file as written, so that each store error is reached by its name. */
export const nativeContract = contract satisfies NativeContract;

/** The store's error texts by name. */
export const storeErrors = nativeContract.storeErrors;
