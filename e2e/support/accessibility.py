"""Reads what assistive technology learns of the program through AT-SPI.

usage: accessibility.py tree <application name>
           prints the application's accessible tree as JSON
       accessibility.py activate <application name> <role> <name>
           carries out the first action of the first accessible with that role and name,
           as a screen reader user choosing it does
       accessibility.py listen
           prints "listening", then one JSON line for each text inserted anywhere on the
           desktop, until it is ended
"""

import json
import signal
import sys
import time

import pyatspi
from gi.repository import GLib


def find_application(name, timeout=20.0):
    deadline = time.monotonic() + timeout
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.name == name:
                return application
        if time.monotonic() > deadline:
            names = [desktop.getChildAtIndex(index).name for index in range(desktop.childCount)]
            sys.exit(f"no accessible application named {name}; there are {names}")
        time.sleep(0.2)


def text_of(accessible):
    try:
        text = accessible.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None


def attributes_of(accessible):
    try:
        return dict(
            attribute.split(":", 1) for attribute in accessible.getAttributes() if ":" in attribute
        )
    except Exception:
        return {}


def node(accessible, depth=0):
    states = accessible.getState()
    children = []
    if depth < 60:
        for index in range(accessible.childCount):
            child = accessible.getChildAtIndex(index)
            if child is not None:
                children.append(node(child, depth + 1))
    actions = []
    try:
        action = accessible.queryAction()
        actions = [action.getName(index) for index in range(action.nActions)]
    except NotImplementedError:
        pass
    return {
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "text": text_of(accessible),
        "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
        "showing": states.contains(pyatspi.STATE_SHOWING),
        "editable": states.contains(pyatspi.STATE_EDITABLE),
        "actions": actions,
        "live": attributes_of(accessible).get("live")
        or attributes_of(accessible).get("container-live"),
        "children": children,
    }


def find(accessible, role, name, depth=0):
    if accessible.getRoleName() == role and accessible.name == name:
        return accessible
    if depth >= 60:
        return None
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        found = child is not None and find(child, role, name, depth + 1)
        if found:
            return found
    return None


def activate(application_name, role, name):
    accessible = find(find_application(application_name), role, name)
    if accessible is None:
        sys.exit(f"no {role} named {name}")
    if not accessible.queryAction().doAction(0):
        sys.exit(f"the {role} {name} refused its action")


def listen():
    def on_event(event):
        try:
            source = event.source
            print(
                json.dumps(
                    {
                        "role": source.getRoleName(),
                        "name": source.name,
                        "live": attributes_of(source).get("live")
                        or attributes_of(source).get("container-live"),
                        "inserted": event.any_data if isinstance(event.any_data, str) else None,
                    }
                ),
                flush=True,
            )
        except Exception as error:  # a source that went away while being read
            print(json.dumps({"error": str(error)}), flush=True)

    pyatspi.Registry.registerEventListener(on_event, "object:text-changed:insert")
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, pyatspi.Registry.stop)
    print("listening", flush=True)
    pyatspi.Registry.start()


def main():
    command, name = sys.argv[1], (sys.argv[2:] or [None])[0]
    if command == "tree":
        print(json.dumps(node(find_application(name))))
    elif command == "activate":
        activate(name, sys.argv[3], sys.argv[4])
    elif command == "listen":
        listen()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
