# A loopback HTTP server and an HTTPS server beside it for the HTTP client's
# tests. Arguments: the port file (written "<http> <https>" once both
# listen), the certificate and the key of the HTTPS server. Stops by itself
# after two minutes.
#   /echo      the request: lines "method: ", "auth: " (Authorization) and
#              "type: " (Content-Type), an empty line, then the body
#   /count     the number of requests before this one
#   /file      10240 known bytes; /redirect sends there with 302
#   /empty     an empty 200; anything else 404 with a short text
import http.server, os, ssl, sys, threading

port_file, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
lock = threading.Lock()
count = 0


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def reply(self, status, body, extra=()):
        self.send_response(status)
        self.send_header('Content-Length', str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self, method):
        global count
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length) if length else b''
        path = self.path.split('?')[0]
        with lock:
            before = count
            count += 1
        if path == '/count':
            self.reply(200, str(before).encode())
        elif path == '/echo':
            head = 'method: %s\nauth: %s\ntype: %s\n\n' % (method, self.headers.get('Authorization', ''),
                                                          self.headers.get('Content-Type', ''))
            self.reply(200, head.encode('latin-1') + body)
        elif path == '/file':
            self.reply(200, bytes(range(256)) * 40)
        elif path == '/redirect':
            self.reply(302, b'', [('Location', '/file')])
        elif path == '/empty':
            self.reply(200, b'')
        else:
            self.reply(404, b'not here')

    def do_GET(self):
        self.handle_any('GET')

    def do_POST(self):
        self.handle_any('POST')


plain = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
secure = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
secure.socket = context.wrap_socket(secure.socket, server_side=True)
for server in (plain, secure):
    threading.Thread(target=server.serve_forever, daemon=True).start()
with open(port_file + '.tmp', 'w') as f:
    f.write('%d %d' % (plain.server_address[1], secure.server_address[1]))
os.rename(port_file + '.tmp', port_file)
threading.Event().wait(120)
