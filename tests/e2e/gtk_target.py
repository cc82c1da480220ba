#!/usr/bin/python3
# A GTK stand-in for the comment box, like lumicue_e2e_target: one entry that submits on
# Enter; every submitted line and every TAB goes, one per line, to the record file.
# Usage: gtk_target.py [--gtk4] <window title> <record file>   (GTK 3 unless --gtk4)
import sys

import gi

GTK4 = sys.argv[1] == "--gtk4"
# Both named: with GTK 4 installed an unnamed Gdk would be 4.0 beside Gtk 3.0.
gi.require_version("Gdk", "4.0" if GTK4 else "3.0")
gi.require_version("Gtk", "4.0" if GTK4 else "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

if GTK4:
    from gi.repository import GLib  # noqa: E402


def main():
    title, path = sys.argv[-2], sys.argv[-1]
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

    def is_tab(keyval):
        if keyval in (Gdk.KEY_Tab, Gdk.KEY_ISO_Left_Tab):
            write("TAB")
            return True  # the focus stays in the entry
        return False

    entry.connect("activate", on_activate)
    if GTK4:
        keys = Gtk.EventControllerKey()
        keys.set_propagation_phase(Gtk.PropagationPhase.CAPTURE)
        keys.connect("key-pressed", lambda c, keyval, code, state: is_tab(keyval))
        entry.add_controller(keys)
        window.set_child(entry)
        loop = GLib.MainLoop()
        window.connect("close-request", lambda w: loop.quit() or False)
        window.present()
        entry.grab_focus()
        loop.run()
    else:
        entry.connect("key-press-event", lambda w, event: is_tab(event.keyval))
        window.add(entry)
        window.connect("destroy", Gtk.main_quit)
        window.show_all()
        Gtk.main()


if __name__ == "__main__":
    main()
