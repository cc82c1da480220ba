#pragma once

class QWidget;

// Puts the window, frame included, in the middle of the primary screen's work area.
void centerOnPrimaryScreen(QWidget& window);
