// Saving the behaviour settings held by CHostkeep into Data\Settings.ini.
#pragma once

// Brings the start-up entry in line with the autorun flag, then writes the
// four flags under [General] in the order autorun, topmost, upgrade, minimized.
void SaveSettings();
