#!/usr/bin/env python3
"""Writes the winget manifest set for a built setup: version, installer and
default-locale files, for a per-user exe installer with silent switches.

    winget_manifest.py SETUP.exe OUTDIR --url URL

The identity, publisher and uninstall key name come from the program's own
constants (src/install/rules/product.h); the version and the hash from the file as
built (its version block; signed, when it was signed), so the manifest always
describes the file beside it. Files go to OUTDIR/manifests/<letter>/<Publisher>/<Name>/<Version>/.
"""
import argparse
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_resources  # noqa: E402
import product  # noqa: E402

MANIFEST_VERSION = "1.10.0"
LOCALE = "ru-RU"
INSTALL_LOCATION_SWITCH = '--dir "<INSTALLPATH>"'
SHORT_DESCRIPTION = ("Чат, который рисует, правит фото, меняет позу, ракурс и одежду и оживляет картинки "
                     "— на вашей видеокарте.")


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest().upper()


def quoted(text):
    """A YAML double-quoted scalar."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def setup_version(setup):
    """The version the setup was built with (VANTREL_VERSION), from its version block."""
    block = pe_resources.PeResources(setup).resource(pe_resources.RT_VERSION, 1)
    return pe_resources.version_block(block)["ProductVersion"]


def manifests(setup, url):
    c = dict(product.constants(), kVersion=setup_version(setup))
    package = f"{c['kPublisher']}.{c['kDisplayName']}"
    head = (f"PackageIdentifier: {package}\n"
            f"PackageVersion: {c['kVersion']}\n")
    schema = "# yaml-language-server: $schema=https://aka.ms/winget-manifest.{}.{}.schema.json\n\n"
    tail = "ManifestType: {}\nManifestVersion: " + MANIFEST_VERSION + "\n"
    version = (schema.format("version", MANIFEST_VERSION) + head +
               f"DefaultLocale: {LOCALE}\n" + tail.format("version"))
    installer = (schema.format("installer", MANIFEST_VERSION) + head +
                 "InstallerType: exe\n"
                 "Scope: user\n"
                 "InstallModes:\n- interactive\n- silent\n"
                 "InstallerSwitches:\n"
                 "  Silent: /S\n"
                 "  SilentWithProgress: /S\n"
                 f"  InstallLocation: {quoted(INSTALL_LOCATION_SWITCH)}\n"
                 "UpgradeBehavior: install\n"
                 f"ProductCode: {c['kKeyName']}\n"
                 "AppsAndFeaturesEntries:\n"
                 f"- DisplayName: {c['kDisplayName']}\n"
                 f"  Publisher: {c['kPublisher']}\n"
                 f"  DisplayVersion: {c['kVersion']}\n"
                 f"  ProductCode: {c['kKeyName']}\n"
                 "Installers:\n"
                 "- Architecture: x64\n"
                 f"  InstallerUrl: {url}\n"
                 f"  InstallerSha256: {sha256(setup)}\n" + tail.format("installer"))
    locale = (schema.format("defaultLocale", MANIFEST_VERSION) + head +
              f"PackageLocale: {LOCALE}\n"
              f"Publisher: {c['kPublisher']}\n"
              f"PackageName: {c['kDisplayName']}\n"
              "License: Proprietary\n"
              f"ShortDescription: {quoted(SHORT_DESCRIPTION)}\n" + tail.format("defaultLocale"))
    folder = os.path.join("manifests", package[0].lower(), c["kPublisher"], c["kDisplayName"], c["kVersion"])
    return folder, {f"{package}.yaml": version, f"{package}.installer.yaml": installer,
                    f"{package}.locale.{LOCALE}.yaml": locale}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("setup")
    parser.add_argument("outdir")
    parser.add_argument("--url", required=True)
    args = parser.parse_args()
    folder, files = manifests(args.setup, args.url)
    target = os.path.join(args.outdir, folder)
    os.makedirs(target, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(target, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    print(target)


if __name__ == "__main__":
    main()
