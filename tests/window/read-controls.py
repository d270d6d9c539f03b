#!/usr/bin/python3
"""Prints what a screen reader learns of each control of the running program named in the argument,
one line per control: its role, its name, its place on the screen as "x y width height", and its text,
separated by tabs."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def text_of(node):
    if "Text" not in node.get_interfaces():
        return ""
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def show(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    print("\t".join([node.get_role_name(), node.get_name(), f"{box.x} {box.y} {box.width} {box.height}",
                     text_of(node)]))
    for index in range(node.get_child_count()):
        show(node.get_child_at_index(index))


desktop = Atspi.get_desktop(0)
programs = [desktop.get_child_at_index(index) for index in range(desktop.get_child_count())]
for program in programs:
    if program is not None and program.get_name() == sys.argv[1]:
        show(program)
