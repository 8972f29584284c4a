#!/usr/bin/python3
"""Loopback FTP server for the network tests and benchmarks.

Serves one user on a folder, plain, with explicit TLS (AUTH TLS) or with
implicit TLS, on a port the system picks. Prints "PORT <n>" on stdout once it
listens, then serves until it is killed.
"""
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--tls", choices=["none", "explicit", "implicit"], default="none")
    parser.add_argument("--cert", help="PEM file with certificate and key")
    parser.add_argument("--rate", type=int, default=0, help="data bytes per second, 0 = unlimited")
    parser.add_argument("--port", type=int, default=0, help="0 = let the system pick")
    parser.add_argument("--idle", type=int, default=300, help="seconds before an idle session is dropped")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    if args.tls == "none":
        handler = FTPHandler
    else:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class EarlyHandshakeDtp(TLS_DTPHandler):
            # Clients may secure the data connection before they send the
            # transfer command; the stock handler would take the idle
            # moment in between for a hang-up and close the connection.
            def readable(self):
                if self._ssl_want_read:
                    return True
                return self.receive

        class ImplicitTlsHandler(TLS_FTPHandler):
            # The control channel is secured before the greeting.
            def handle(self):
                self.secure_connection(self.ssl_context)
                super().handle()

        handler = ImplicitTlsHandler if args.tls == "implicit" else TLS_FTPHandler
        handler.dtp_handler = EarlyHandshakeDtp
        handler.certfile = args.cert
        handler.tls_control_required = True
        handler.tls_data_required = True

    handler.authorizer = authorizer
    handler.banner = "zentrik test server ready."
    handler.passive_ports = None
    handler.timeout = args.idle
    handler.auth_failed_timeout = 0
    if args.rate:
        dtp = ThrottledDTPHandler
        if args.tls != "none":
            class ThrottledTlsDtp(EarlyHandshakeDtp, ThrottledDTPHandler):
                pass

            dtp = ThrottledTlsDtp
        dtp.read_limit = args.rate
        dtp.write_limit = args.rate
        handler.dtp_handler = dtp

    server = FTPServer(("127.0.0.1", args.port), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    sys.stdout.close()
    server.serve_forever(timeout=0.2, handle_exit=False)


if __name__ == "__main__":
    main()
