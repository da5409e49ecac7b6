#pragma once

// The label wizard as the frame makes it.

// Opens the print labels wizard without blocking, centred over the frame and reading the
// calendar window's day; when it is open already it comes to the front. When loading fails
// no wizard is left behind.
void ShowLabelWizard();
