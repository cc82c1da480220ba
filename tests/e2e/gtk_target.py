#!/usr/bin/python3
# A GTK stand-in for the comment box, like lumicue_e2e_target: one entry that submits on
# Enter; every submitted line and every TAB goes, one per line, to the record file.
# Usage: gtk_target.py <window title> <record file>
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def main():
    title, path = sys.argv[1], sys.argv[2]
    record = open(path, "a", encoding="utf-8")

    def write(entry):
        record.write(entry + "\n")
        record.flush()

    window = Gtk.Window(title=title)
    window.set_default_size(600, 120)
    entry = Gtk.Entry()

    def on_activate(widget):
        write("LINE " + widget.get_text())
        widget.set_text("")

    def on_key(widget, event):
        if event.keyval in (Gdk.KEY_Tab, Gdk.KEY_ISO_Left_Tab):
            write("TAB")
            return True  # the focus stays in the entry
        return False

    entry.connect("activate", on_activate)
    entry.connect("key-press-event", on_key)
    window.add(entry)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
