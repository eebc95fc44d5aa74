#!/usr/bin/env python3
"""A stand-in for the desktop's screen-saver service on the session bus:
org.freedesktop.ScreenSaver's Inhibit and UnInhibit, each call written as a
line to standard output ("Inhibit APP REASON -> COOKIE", "UnInhibit
COOKIE"). Prints "ready" once it owns the name."""
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.ScreenSaver"


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.next_cookie = 1

    @dbus.service.method(NAME, in_signature="ss", out_signature="u")
    def Inhibit(self, app, reason):
        cookie = self.next_cookie
        self.next_cookie += 1
        print(f"Inhibit {app} {reason} -> {cookie}", flush=True)
        return cookie

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def UnInhibit(self, cookie):
        print(f"UnInhibit {cookie}", flush=True)


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
service = ScreenSaver(bus)
name = dbus.service.BusName(NAME, bus, do_not_queue=True)
print("ready", flush=True)
GLib.MainLoop().run()
