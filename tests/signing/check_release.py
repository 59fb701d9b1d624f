#!/usr/bin/env python3
"""Checks a release folder made by scripts/release: SHA256SUMS and the winget
manifest set, parsed as YAML, against the setup beside them and the product's
own constants; the version against the one given (the release's --version)
and the setup's own version block. Prints one line per problem; exit status 1
when there is any.

    check_release.py RELEASE_DIR VERSION"""
import glob
import hashlib
import os
import sys

import yaml

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import pe_resources  # noqa: E402
import product  # noqa: E402

release, version_given = sys.argv[1], sys.argv[2]
c = dict(product.constants(), kVersion=version_given)
problems = []


def expect(what, got, want):
    if got != want:
        problems.append(f"{what}: {got!r}, expected {want!r}")


setup = os.path.join(release, "VantrelSetup.exe")
digest = hashlib.sha256(open(setup, "rb").read()).hexdigest()
expect("SHA256SUMS", open(os.path.join(release, "SHA256SUMS")).read(), f"{digest}  VantrelSetup.exe\n")

block = pe_resources.version_block(pe_resources.PeResources(setup).resource(pe_resources.RT_VERSION, 1))
expect("the setup's ProductVersion", block.get("ProductVersion"), version_given)

folder = os.path.join(release, "manifests", "k", c["kPublisher"], c["kDisplayName"], c["kVersion"])
package = f"{c['kPublisher']}.{c['kDisplayName']}"
files = {os.path.basename(p): yaml.safe_load(open(p, encoding="utf-8")) for p in glob.glob(f"{folder}/*.yaml")}
expect("manifest files", sorted(files), sorted([f"{package}.yaml", f"{package}.installer.yaml",
                                                f"{package}.locale.ru-RU.yaml"]))
versions = {m.get("ManifestVersion") for m in files.values()}
expect("one schema version for the set", len(versions), 1)
for m in files.values():
    expect("PackageIdentifier", m.get("PackageIdentifier"), package)
    expect("PackageVersion", str(m.get("PackageVersion")), c["kVersion"])

version = files.get(f"{package}.yaml", {})
expect("version: ManifestType", version.get("ManifestType"), "version")
expect("version: DefaultLocale", version.get("DefaultLocale"), "ru-RU")

installer = files.get(f"{package}.installer.yaml", {})
expect("installer: ManifestType", installer.get("ManifestType"), "installer")
expect("InstallerType", installer.get("InstallerType"), "exe")
expect("Scope", installer.get("Scope"), "user")
switches = installer.get("InstallerSwitches", {})
expect("Silent", switches.get("Silent"), "/S")
expect("SilentWithProgress", switches.get("SilentWithProgress"), "/S")
expect("InstallLocation", switches.get("InstallLocation"), '--dir "<INSTALLPATH>"')
expect("ProductCode", installer.get("ProductCode"), c["kKeyName"])
entries = installer.get("Installers") or [{}]
expect("one installer", len(entries), 1)
expect("Architecture", entries[0].get("Architecture"), "x64")
expect("InstallerSha256", str(entries[0].get("InstallerSha256")).lower(), digest)
expect("InstallerUrl is https", str(entries[0].get("InstallerUrl", "")).startswith("https://"), True)

locale = files.get(f"{package}.locale.ru-RU.yaml", {})
expect("locale: ManifestType", locale.get("ManifestType"), "defaultLocale")
expect("Publisher", locale.get("Publisher"), c["kPublisher"])
expect("PackageName", locale.get("PackageName"), c["kDisplayName"])
for field in ("License", "ShortDescription"):
    if not locale.get(field):
        problems.append(f"locale: {field} missing")

for p in problems:
    print(f"release: {p}")
sys.exit(1 if problems else 0)
