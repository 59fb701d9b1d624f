#!/usr/bin/env bash
# The Windows tests' emulator: wine64 in the prefix of the worker ctest gave
# the test. scripts/test runs ctest -j with a resource file of Wine prefixes
# ("wine", one slot each); ctest hands each test one of them in
# CTEST_RESOURCE_GROUP_0_WINE ("id:N,slots:1"), and no two tests running at
# once hold the same one, since the tests share state through a prefix (the
# operation lock, windows found by class, the temporary folder). Without that
# (ctest alone, discovery) the prefix of the environment is used.
if [ -n "${CTEST_RESOURCE_GROUP_0_WINE:-}" ] && [ -n "${VANTREL_WINE_SLOTS:-}" ]; then
  id=${CTEST_RESOURCE_GROUP_0_WINE#id:}
  id=${id%%,*}
  # shellcheck source=/dev/null
  source "$VANTREL_WINE_SLOTS/slot-$id.env" || exit 1
fi
exec /usr/lib/wine/wine64 "$@"
