#pragma once

class Shooter;
class TFormStormCalc;

// update-check (a newer version found) and update-download (a download under way): the main
// window's own update window, pointed at a throw-away server on 127.0.0.1 that offers the next
// version and sends only the first part of its archive.
void UpdateWindowShots(TFormStormCalc& window, Shooter& shooter);
