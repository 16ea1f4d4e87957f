#!/usr/bin/env python3
"""Puts the program's script into the page: inline, with its WebAssembly gzipped inside, for the
single file that opens from disk; or as a reference to the script beside it, for a web server.
The conversions' module goes in the single file too, its WebAssembly packed the same way and
unpacked only when the page first converts; on the server it stays beside the script. The site's
page also names its web app manifest and registers its service worker (make_app.py makes
both), which a page opened from a file cannot have.
Usage: make_page.py PAGE.html OUT.html --inline SCRIPT.js WASM CONVERSIONS.js CONVERSIONS_WASM
       make_page.py PAGE.html OUT.html --src NAME.js
"""
import base64
import gzip
import sys

# Unpacks a module's WebAssembly with the browser's own gzip and hands it to the runtime, which
# would otherwise fetch a file beside the page.
LOADER = """
function fenroInlineWasm(packed) {
  return function (imports, receive) {
    var bytes = Uint8Array.from(atob(packed), function (c) { return c.charCodeAt(0); });
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    new Response(stream).arrayBuffer()
      .then(function (wasm) { return WebAssembly.instantiate(wasm, imports); })
      .then(function (result) { receive(result.instance, result.module); });
    return {};
  };
}
var Module = { instantiateWasm: fenroInlineWasm(FENRO_WASM) };
"""


# What makes the site an app: its manifest and icon, and the worker that keeps its files. A
# browser without service workers (or a page that is not served over https or from this
# computer) runs the page as before.
APP_HEAD = """<link rel="manifest" href="manifest.webmanifest">
<link rel="icon" href="icon-192.png">
<meta name="theme-color" content="#0000aa">"""
APP_SCRIPT = """<script>
if ('serviceWorker' in navigator) {
  window.fenroServiceWorker = navigator.serviceWorker.register('service-worker.js')
    .catch(function (error) { console.warn('FENRO works without its offline copy:', error); });
}
</script>"""


def packed(path):
    with open(path, "rb") as file:
        return base64.b64encode(gzip.compress(file.read(), 9, mtime=0)).decode("ascii")


def text(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def main():
    page, out, how = sys.argv[1:4]
    html = text(page)
    if how == "--inline":
        script, wasm, conversions, conversions_wasm = sys.argv[4:8]
        code = (f'var FENRO_WASM = "{packed(wasm)}";\n'
                f'var FENRO_CONVERSIONS_WASM = "{packed(conversions_wasm)}";\n'
                f'{LOADER}\n{text(conversions)}\n{text(script)}')
        # The script must not end its own element early.
        tag = "<script>\n" + code.replace("</script", "<\\/script") + "\n</script>"
    else:
        tag = f'<script src="{sys.argv[4]}"></script>\n{APP_SCRIPT}'
    head = APP_HEAD if how == "--src" else ""
    with open(out, "w", encoding="utf-8") as file:
        file.write(html.replace("{{{ HEAD }}}", head).replace("{{{ SCRIPT }}}", tag))


main()
