#!/usr/bin/env python3
"""Puts the program's script into the page: inline, for the single file that opens from disk, or
as a reference to the script beside it, for a web server.
Usage: make_page.py PAGE.html OUT.html --inline SCRIPT.js | --src NAME.js
"""
import sys

page, out, how, script = sys.argv[1:5]
with open(page, encoding="utf-8") as file:
    html = file.read()
if how == "--inline":
    with open(script, encoding="utf-8") as file:
        code = file.read()
    # The script must not end its own element early.
    tag = "<script>\n" + code.replace("</script", "<\\/script") + "\n</script>"
else:
    tag = f'<script src="{script}"></script>'
with open(out, "w", encoding="utf-8") as file:
    file.write(html.replace("{{{ SCRIPT }}}", tag))
