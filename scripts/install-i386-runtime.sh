#!/usr/bin/env bash
# Sets up the runtime for 32-bit Windows programs: wine32 running through
# qemu-i386 user-mode emulation (this kernel cannot execute 32-bit code).
# Idempotent; run as root. Each step says clearly when it is refused.
set -euo pipefail

fail() { echo "install-i386-runtime: $*" >&2; exit 1; }

need_root() { [ "$(id -u)" = 0 ] || fail "$1 needs root"; }

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_root "adding the i386 architecture"
  dpkg --add-architecture i386 || fail "dpkg --add-architecture i386 was refused"
  apt-get update -qq || fail "apt-get update failed"
fi

missing=()
for p in wine32:i386 qemu-user-static; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  need_root "installing ${missing[*]}"
  echo "install-i386-runtime: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
    || fail "apt-get install ${missing[*]} failed"
fi

if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
  need_root "mounting binfmt_misc"
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc \
    || fail "mounting binfmt_misc on /proc/sys/fs/binfmt_misc was refused"
fi

# Register qemu-i386 for 32-bit x86 ELF files, with flag F (the interpreter is
# opened at registration, so it works inside other mount namespaces too).
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  need_root "registering qemu-i386"
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
    > /proc/sys/fs/binfmt_misc/register || fail "registering qemu-i386-static with binfmt_misc was refused"
fi
[ "$(head -1 /proc/sys/fs/binfmt_misc/qemu-i386)" = enabled ] || fail "the qemu-i386 binfmt entry is disabled"
echo "install-i386-runtime: ready"
