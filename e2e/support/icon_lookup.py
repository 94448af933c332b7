"""Prints, as JSON, the file GTK's icon theme picks for an icon at each size on a screen of
double density, looking in the given icon folder first, with the size in device pixels of what
it draws from it: a picture's own size, or what a scalable icon gives when drawn for that size.

usage: icon_lookup.py <icon folder> <icon name> <size>...
"""

import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib, Gtk  # noqa: E402

folder, name, sizes = sys.argv[1], sys.argv[2], [int(size) for size in sys.argv[3:]]
theme = Gtk.IconTheme.new()
theme.set_search_path([folder, "/usr/share/icons"])
found = {}
for size in sizes:
    info = theme.lookup_icon_for_scale(name, size, 2, 0)
    if not info:
        found[size] = None
        continue
    file = info.get_filename()
    choice = {"file": file}
    try:
        if file.endswith(".svg"):
            drawn = info.load_icon()
            choice["width"], choice["height"] = drawn.get_width(), drawn.get_height()
        else:
            _, width, height = GdkPixbuf.Pixbuf.get_file_info(file)
            choice["width"], choice["height"] = width, height
    except GLib.Error as error:
        choice["error"] = error.message
    found[size] = choice
print(json.dumps(found))
