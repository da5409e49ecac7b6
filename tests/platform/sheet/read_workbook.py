"""Prints what a workbook holds, as JSON, read by openpyxl: each used cell's formula or value,
its cached value, number format, font, alignment and borders; the sheets, column widths,
merged ranges, the active cell, the selection and the frozen pane."""
import datetime
import json
import sys

import openpyxl


def plain(value):
    if isinstance(value, (datetime.datetime, datetime.date)):
        return value.isoformat()
    return value


def main(path):
    formulas = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True)
    sheet = formulas.worksheets[0]
    cached = values.worksheets[0]
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None and not cell.has_style:
                continue
            font, align, border = cell.font, cell.alignment, cell.border
            cells[cell.coordinate] = {
                "value": plain(cell.value),
                "cached": plain(cached[cell.coordinate].value),
                "format": cell.number_format,
                "font": [font.name, font.sz, bool(font.b), bool(font.i), font.u, bool(font.strike),
                         font.vertAlign, bool(font.outline), bool(font.shadow)],
                "align": [align.horizontal, align.vertical, bool(align.wrap_text), align.text_rotation or 0,
                          bool(align.shrink_to_fit)],
                "border": [border.left.style, border.top.style, border.right.style, border.bottom.style],
            }
    view = sheet.sheet_view
    # With frozen panes each pane keeps a selection; the active pane's is the user's.
    active_pane = view.pane.activePane if view.pane is not None else None
    selection = next((s for s in view.selection if s.pane == active_pane), view.selection[0])
    print(json.dumps({
        "sheets": len(formulas.worksheets),
        "cells": cells,
        "widths": {letter: dimension.width for letter, dimension in sheet.column_dimensions.items()
                   if dimension.customWidth},
        "merged": [str(merged) for merged in sheet.merged_cells.ranges],
        "active": selection.activeCell,
        "selection": selection.sqref if isinstance(selection.sqref, str) else str(selection.sqref),
        "frozen": sheet.freeze_panes,
    }))


if __name__ == "__main__":
    main(sys.argv[1])
