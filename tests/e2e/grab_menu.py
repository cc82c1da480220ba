#!/usr/bin/python3
# Another program's popup menu: a small GTK window that, on a line "pop" on its standard input,
# opens a menu holding the keyboard (as every open menu does) for the given seconds, then closes
# it. It says on standard output when the window is up ("READY"), when the keyboard is held
# ("GRABBED" or "NOGRAB"), when it let go ("RELEASED"), and every key the menu got ("KEY name").
# Usage: grab_menu.py <seconds>
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def say(word):
    print(word, flush=True)


def main():
    hold_ms = int(float(sys.argv[1]) * 1000)
    window = Gtk.Window(title="menu holder")
    window.set_default_size(160, 60)
    window.move(1000, 600)
    window.add(Gtk.Label(label="menu holder"))
    menu = Gtk.Menu()
    for caption in ("開く", "保存", "閉じる"):
        menu.append(Gtk.MenuItem(label=caption))
    menu.show_all()
    menu.connect("key-press-event",
                 lambda _w, e: say("KEY " + (Gdk.keyval_name(e.keyval) or "?")) or True)
    keyboard = Gdk.Display.get_default().get_default_seat().get_keyboard()

    def release():
        menu.popdown()
        say("RELEASED")
        return False

    def check_grab(tries):
        if Gdk.Display.get_default().device_is_grabbed(keyboard):
            say("GRABBED")
            GLib.timeout_add(hold_ms, release)
            return False
        if tries <= 0:
            say("NOGRAB")
            menu.popdown()
            return False
        GLib.timeout_add(10, check_grab, tries - 1)
        return False

    def on_input(source, _condition):
        line = source.readline()
        if not line:
            Gtk.main_quit()
            return False
        if line.strip() == "pop":
            menu.popup_at_rect(window.get_window(), Gdk.Rectangle(), Gdk.Gravity.SOUTH_WEST,
                               Gdk.Gravity.NORTH_WEST, None)
            check_grab(100)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    window.connect("destroy", Gtk.main_quit)
    window.connect("map-event", lambda *_: say("READY") or False)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
