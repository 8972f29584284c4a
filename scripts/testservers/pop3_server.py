#!/usr/bin/python3
"""Loopback POP3 server for the network tests: a private dovecot instance.

Writes a configuration of its own into --dir (nothing system-wide changes),
fills one mailbox with --messages messages, offers STARTTLS when given a
certificate (or speaks TLS from the start with --implicit), starts dovecot in the foreground
on a free port, prints "PORT <n>" once the port answers and stays until it is
terminated; dovecot goes with it.
"""
import argparse
import ctypes
import os
import pwd
import signal
import socket
import subprocess
import sys
import time

PR_SET_PDEATHSIG = 1


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def die_with_parent():
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def write_mailbox(maildir, count, uid, gid):
    for sub in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(maildir, sub), exist_ok=True)
    for n in range(count):
        path = os.path.join(maildir, "new", "%d.M%dP1.zentrik" % (1700000000 + n, n))
        with open(path, "w") as f:
            f.write("From: sender@example.test\nTo: box@example.test\n"
                    "Subject: message %d\n\nbody %d\n" % (n, n))
    for root, dirs, files in os.walk(maildir):
        for name in dirs + files + [""]:
            os.chown(os.path.join(root, name), uid, gid)


def config(args, port, run_user, login_user, mail_uid, mail_gid):
    d = args.dir
    ssl = "no"
    if args.cert:
        ssl = "yes\nssl_cert = <%s\nssl_key = <%s" % (args.cert, args.key)
    return f"""
protocols = pop3
listen = 127.0.0.1
base_dir = {d}/run
state_dir = {d}/state
log_path = {d}/dovecot.log
info_log_path = {d}/dovecot.log
default_internal_user = {run_user}
default_internal_group = {run_user}
default_login_user = {login_user}
first_valid_uid = {mail_uid}
first_valid_gid = {mail_gid}
disable_plaintext_auth = no
auth_mechanisms = plain login
auth_failure_delay = 0
ssl = {ssl}
mail_location = maildir:{d}/Maildir
pop3_uidl_format = %f
passdb {{
  driver = passwd-file
  args = scheme=PLAIN username_format=%u {d}/users
}}
userdb {{
  driver = static
  args = uid={mail_uid} gid={mail_gid} home={d}
}}
service pop3-login {{
  chroot =
  inet_listener pop3 {{
    address = 127.0.0.1
    port = {port}
    ssl = {"yes" if args.implicit else "no"}
  }}
  inet_listener pop3s {{
    port = 0
  }}
}}
service imap-login {{
  chroot =
}}
service anvil {{
  chroot =
}}
service stats {{
  unix_listener stats-writer {{
    mode = 0666
  }}
}}
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True, help="empty folder for everything of this instance")
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--messages", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--implicit", action="store_true", help="TLS from the start (with --cert)")
    args = parser.parse_args()

    me = pwd.getpwuid(os.getuid()).pw_name
    if os.getuid() == 0:
        # dovecot refuses root for its helpers and for mail access.
        run_user, login_user = "dovecot", "dovenull"
        mail = pwd.getpwnam("dovecot")
        mail_uid, mail_gid = mail.pw_uid, mail.pw_gid
        os.chmod(args.dir, 0o755)
    else:
        run_user = login_user = me
        mail_uid, mail_gid = os.getuid(), os.getgid()

    write_mailbox(os.path.join(args.dir, "Maildir"), args.messages, mail_uid, mail_gid)
    with open(os.path.join(args.dir, "users"), "w") as f:
        f.write("%s:{PLAIN}%s\n" % (args.user, args.password))
    os.chmod(os.path.join(args.dir, "users"), 0o644)

    for attempt in range(5):
        port = free_port()
        conf = os.path.join(args.dir, "dovecot.conf")
        with open(conf, "w") as f:
            f.write(config(args, port, run_user, login_user, mail_uid, mail_gid))
        proc = subprocess.Popen(["/usr/sbin/dovecot", "-F", "-c", conf], preexec_fn=die_with_parent)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and proc.poll() is None:
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=1):
                    break
            except OSError:
                time.sleep(0.05)
        else:
            proc.kill()
            proc.wait()
            continue  # the port was taken meanwhile, or dovecot failed: try again
        break
    else:
        sys.exit("dovecot did not start; see %s/dovecot.log" % args.dir)

    stopping = []

    def stop(*_):
        # Only ask here; the wait below reaps dovecot.
        stopping.append(True)
        proc.terminate()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print("PORT %d" % port, flush=True)
    proc.wait()
    if not stopping:
        sys.exit("dovecot ended; see %s/dovecot.log" % args.dir)


if __name__ == "__main__":
    main()
