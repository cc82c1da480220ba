#pragma once
// What the overlay page shows, taken from the show state, and the one message that carries it
// to the page. The page gets the whole picture every time, so a page that just (re)connected
// needs nothing else.

#include <QByteArray>
#include <QString>

namespace lumicue {

class ShowState;

struct OverlayView {
    QString previous;
    QString current;
    QString next;
    int row = -1;           // the current row, -1 when no line is current
    bool sent = false;      // the current line is delivered into the target
    bool missed = false;    // the current line did not reach the target
    bool playing = false;   // the playback clock runs
    bool nextIsEnd = false; // the row after the current one is the end mark
    bool currentIsEnd = false;
    QString title; // the setlist's song now open, "" for none
};

OverlayView overlayViewOf(const ShowState& show);

// One JSON object: {"type":"state","previous":…,"current":…,"next":…,"row":…,"sent":…,"missed":…,
// "playing":…,"nextIsEnd":…,"currentIsEnd":…,"title":…}.
QByteArray overlayMessage(const OverlayView& view);

} // namespace lumicue
