#pragma once

namespace kazami {

// The start-up procedure: "/c" opens the about dialog, anything else the saver.
void Main();

// The switch that asks for the about dialog instead of the saver.
extern const char* const ConfigureSwitch;

} // namespace kazami
