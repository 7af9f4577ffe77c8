// The preferences screen of the main window, shown by the panel in place of its task area.
import { AiTab } from "./AiTab";
import { AppearanceTab } from "./AppearanceTab";
import { CapsuleAlertsTab } from "./CapsuleAlertsTab";
import { GeneralTab } from "./GeneralTab";
import { SettingsDrawerFrame, type SettingsDrawerProps, type TabRenderers } from "./DrawerFrame";

const tabs: TabRenderers = {
  appearance: (context) => <AppearanceTab {...context} />,
  capsule: (context) => <CapsuleAlertsTab {...context} />,
  ai: (context) => <AiTab {...context} />,
  general: (context) => <GeneralTab {...context} />,
};

export type { SettingsDrawerProps };

export default function SettingsDrawer(props: SettingsDrawerProps) {
  return <SettingsDrawerFrame {...props} tabs={tabs} />;
}
