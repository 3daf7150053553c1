"""The program behind FTPServer. Usage: ftp_server.py folder port user password"""

import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

folder, port, user, password = sys.argv[1:]
certificate = os.path.join(folder, "certificate.pem")


class Handler(TLS_FTPHandler if os.path.exists(certificate) else FTPHandler):
    authorizer = DummyAuthorizer()
    auth_failed_timeout = 0
    certfile = certificate
    tls_control_required = True

    def pre_process_command(self, line, cmd, arg):
        with open(os.path.join(folder, "commands.log"), "a", encoding="utf-8") as log:
            print(line, file=log)
        super().pre_process_command(line, cmd, arg)


Handler.authorizer.add_user(user, password, os.path.join(folder, "files"), perm="elradfmw")
FTPServer(("127.0.0.1", int(port)), Handler).serve_forever()
