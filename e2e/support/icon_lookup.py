"""Prints, as JSON, the file GTK's icon theme picks for an icon at each size on a screen of
double density, looking in the given icon folder first.

usage: icon_lookup.py <icon folder> <icon name> <size>...
"""

import json
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

folder, name, sizes = sys.argv[1], sys.argv[2], [int(size) for size in sys.argv[3:]]
theme = Gtk.IconTheme.new()
theme.set_search_path([folder, "/usr/share/icons"])
found = {}
for size in sizes:
    info = theme.lookup_icon_for_scale(name, size, 2, 0)
    found[size] = info.get_filename() if info else None
print(json.dumps(found))
