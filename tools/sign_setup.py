#!/usr/bin/env python3
"""Signs the setup with Authenticode (SHA-256) through osslsigncode.

    sign_setup.py EXE PKCS12 [--timestamp URL]

The password of PKCS12 comes from the environment variable VANTREL_SIGN_PASSWORD
only, and reaches osslsigncode through a pipe: it is never on a command line,
printed or written anywhere. The signature's program name is the product's
display name. Without a time stamp the signing time is fixed (SOURCE_DATE_EPOCH,
else the packer's fixed date), so two signed builds are byte-identical. On any
failure the unsigned file is removed, so nothing unsigned is shipped by mistake,
and the build stops with one line that names the problem, never the password.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import product  # noqa: E402

PASSWORD_VARIABLE = "VANTREL_SIGN_PASSWORD"
FIXED_TIME = 1767225600  # 2026-01-01 00:00:00 UTC, the payload's fixed time stamp


def stop(exe, message):
    if os.path.exists(exe):
        os.remove(exe)
    sys.exit(f"signing {os.path.basename(exe)}: {message}")


def opens_with(pkcs12, password):
    """Whether the container opens with the password (OpenSSL 3, then its legacy ciphers)."""
    env = dict(os.environ, **{PASSWORD_VARIABLE: password})
    for extra in ([], ["-legacy"]):
        result = subprocess.run(["openssl", "pkcs12", *extra, "-in", pkcs12, "-noout", "-passin",
                                 f"env:{PASSWORD_VARIABLE}"], env=env, capture_output=True)
        if result.returncode == 0:
            return True
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("pkcs12")
    parser.add_argument("--timestamp", default="")
    args = parser.parse_args()
    password = os.environ.get(PASSWORD_VARIABLE)
    if password is None:
        stop(args.exe, f"{PASSWORD_VARIABLE} is not set; the password of {args.pkcs12} is read from it only")
    if not os.path.isfile(args.pkcs12):
        stop(args.exe, f"certificate file not found: {args.pkcs12}")
    if not opens_with(args.pkcs12, password):
        stop(args.exe, f"cannot open {args.pkcs12}: wrong password in {PASSWORD_VARIABLE}, "
                       "or not a PKCS#12 file with a certificate and its key")
    signed = args.exe + ".signed"
    command = ["osslsigncode", "sign", "-pkcs12", args.pkcs12, "-readpass", "/dev/stdin", "-h", "sha256",
               "-n", product.constants()["kDisplayName"], "-in", args.exe, "-out", signed]
    if args.timestamp:
        command += ["-ts", args.timestamp]
    else:
        command += ["-time", os.environ.get("SOURCE_DATE_EPOCH", str(FIXED_TIME))]
    result = subprocess.run(command, input=password.encode(), capture_output=True)
    if result.returncode != 0 or not os.path.isfile(signed):
        said = [line for line in result.stderr.decode(errors="replace").splitlines() if line.strip()]
        reason = said[-1] if said else f"osslsigncode exited with status {result.returncode}"
        if password:
            reason = reason.replace(password, "***")
        if os.path.exists(signed):
            os.remove(signed)
        stop(args.exe, f"osslsigncode failed: {reason}")
    os.replace(signed, args.exe)


if __name__ == "__main__":
    main()
