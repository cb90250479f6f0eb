#pragma once

namespace kazami {

// The start-up procedure: "/c" opens the about dialog, anything else the saver.
void Main();

} // namespace kazami
