#!/usr/bin/python3
"""Loopback SMTP server for the network tests.

Stores every message it accepts in --dir as two files: NNNN.env with the
envelope ("from <address>", one "rcpt <address>" per recipient, "tls yes|no")
and NNNN.eml with the data as received. Plain, with STARTTLS offered and required (--tls
starttls) or with implicit TLS (--tls implicit). Recipients at the domain
"rejected.test" are refused with 550. Prints "PORT <n>" once it listens.
"""
import argparse
import asyncio
import itertools
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP


class StoringHandler:
    def __init__(self, folder):
        self.folder = folder
        self.counter = itertools.count(1)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().endswith("@rejected.test"):
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        n = next(self.counter)
        base = os.path.join(self.folder, "%04d" % n)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        lines = ["from " + envelope.mail_from] + ["rcpt " + r for r in envelope.rcpt_tos]
        secured = session.ssl is not None or server.transport.get_extra_info("sslcontext") is not None
        lines.append("tls " + ("yes" if secured else "no"))
        with open(base + ".tmp", "w") as f:
            f.write("\n".join(lines) + "\n")
        # The envelope appears last and whole: its presence means the message is complete.
        os.rename(base + ".tmp", base + ".env")
        return "250 Message accepted for delivery"


async def serve(args):
    context = None
    if args.tls != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    handler = StoringHandler(args.dir)

    def factory():
        if args.tls == "starttls":
            return SMTP(handler, hostname="zentrik.test", tls_context=context, require_starttls=True)
        return SMTP(handler, hostname="zentrik.test")

    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        factory, "127.0.0.1", 0, ssl=context if args.tls == "implicit" else None)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--tls", choices=["none", "starttls", "implicit"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        sys.exit(0)


if __name__ == "__main__":
    main()
