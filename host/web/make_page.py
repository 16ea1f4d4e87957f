#!/usr/bin/env python3
"""Puts the program's script into the page: inline, with its WebAssembly gzipped inside, for the
single file that opens from disk; or as a reference to the script beside it, for a web server.
Usage: make_page.py PAGE.html OUT.html --inline SCRIPT.js WASM | --src NAME.js
"""
import base64
import gzip
import sys

# Unpacks the WebAssembly with the browser's own gzip and hands it to the runtime, which would
# otherwise fetch a file beside the page.
LOADER = """
var Module = {
  instantiateWasm: function (imports, receive) {
    var packed = Uint8Array.from(atob(FENRO_WASM), function (c) { return c.charCodeAt(0); });
    var stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
    new Response(stream).arrayBuffer()
      .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
      .then(function (result) { receive(result.instance, result.module); });
    return {};
  },
};
"""


def main():
    page, out, how = sys.argv[1:4]
    with open(page, encoding="utf-8") as file:
        html = file.read()
    if how == "--inline":
        script, wasm = sys.argv[4:6]
        with open(script, encoding="utf-8") as file:
            code = file.read()
        with open(wasm, "rb") as file:
            packed = base64.b64encode(gzip.compress(file.read(), 9, mtime=0)).decode("ascii")
        code = f'var FENRO_WASM = "{packed}";\n{LOADER}\n{code}'
        # The script must not end its own element early.
        tag = "<script>\n" + code.replace("</script", "<\\/script") + "\n</script>"
    else:
        tag = f'<script src="{sys.argv[4]}"></script>'
    with open(out, "w", encoding="utf-8") as file:
        file.write(html.replace("{{{ SCRIPT }}}", tag))


main()
