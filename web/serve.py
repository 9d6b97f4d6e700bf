#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 (a browser's own address counts as secure, so the
service worker and installing work there).

Usage: serve.py DIR [PORT]; port 0 (the default) takes a free one. Prints the address once
listening. A file asked for is sent compressed ahead when there is such a copy beside it and the
browser takes that encoding (FILE.br for brotli, else FILE.gz for gzip), with its
Content-Encoding. Every file is sent as to be checked again before each use (ETags make that a
short answer), so a new build is seen at the next start.
"""
import http.server
import pathlib
import sys

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
         ".data": "application/octet-stream", ".webmanifest": "application/manifest+json", ".png": "image/png"}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


class Handler(http.server.BaseHTTPRequestHandler):
    root = pathlib.Path(".")

    def do_GET(self):
        self.send(body=True)

    def do_HEAD(self):
        self.send(body=False)

    def send(self, body):
        name = self.path.split("?", 1)[0].split("#", 1)[0].lstrip("/") or "index.html"
        path = (self.root / name).resolve()
        if self.root not in path.parents or not path.is_file():
            self.send_error(404)
            return
        taken = {e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        encoding = None
        for coding, suffix in ENCODINGS:
            packed = path.with_name(path.name + suffix)
            if coding in taken and packed.is_file():
                encoding, path = coding, packed
                break
        stat = path.stat()
        tag = f'"{stat.st_mtime_ns:x}-{stat.st_size:x}"'
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self.send_header("ETag", tag)
            self.end_headers()
            return
        data = path.read_bytes()
        self.send_response(200)
        self.send_header("ETag", tag)
        self.send_header("Content-Type", TYPES.get(pathlib.Path(name).suffix, "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.end_headers()
        if body:
            self.wfile.write(data)

    def log_message(self, format, *args):
        pass


def main():
    Handler.root = pathlib.Path(sys.argv[1]).resolve()
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
