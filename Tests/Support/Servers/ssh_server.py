"""The program behind SSHServer. Usage: ssh_server.py folder port user password key-type"""

import asyncio
import os
import sys

import asyncssh

folder, port, user, password, key_type = sys.argv[1:]
os.chdir(folder)


def record(name, line):
    with open(name, "ab") as log:
        log.write(line + b"\n")


class Login(asyncssh.SSHServer):
    def password_auth_supported(self):
        return True

    def kbdint_auth_supported(self):
        return False

    def validate_password(self, given_user, given_password):
        record("passwords.log", given_password.encode())
        return (given_user, given_password) == (user, password)


class Files(asyncssh.SFTPServer):
    def __init__(self, channel):
        super().__init__(channel, chroot=os.fsencode(os.path.abspath("files")))

    def open(self, path, pflags, attrs):
        record("opened.log", path)
        return super().open(path, pflags, attrs)


async def serve():
    if not os.path.exists("host_key"):
        key = asyncssh.generate_private_key(key_type)
        key.write_private_key("host_key")
        key.write_public_key("host_key.pub")
    await asyncssh.listen("127.0.0.1", int(port), reuse_address=True, server_host_keys=["host_key"],
                          server_factory=Login, sftp_factory=Files, allow_scp=True, gss_host=None)
    await asyncio.Future()


asyncio.run(serve())
