# Sourced by the set-up scripts (which define say): the Debian packages they need, and a private
# apt configuration for Debian source packages, so the machine's own sources stay as they are. The
# archive address is the one the machine already uses. Callers set $aptdir and call
# prepare_apt_src <suite>...; then apt_src <apt tool> <arguments>.

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# install_packages <package>...: installs those not installed yet, and nothing when all are.
install_packages() {
    local missing=() p
    for p in "$@"; do
        if ! dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii'; then
            missing+=("$p")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        say "installing ${missing[*]}"
        as_root apt-get update -q >&2
        DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
    fi
}

apt_src() {
    local tool="$1"
    shift
    "$tool" -q \
        -o Dir::Etc::SourceList="$aptdir/sources.list" \
        -o Dir::Etc::SourceParts="$aptdir/parts" \
        -o Dir::State::Lists="$aptdir/lists" \
        -o Dir::Cache="$aptdir/cache" \
        -o Dir::State::Status=/var/lib/dpkg/status \
        "$@"
}
prepare_apt_src() {
    [ -f "$aptdir/ready" ] && return 0
    mkdir -p "$aptdir/parts" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
    local uri suite
    uri=$(
        { cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
            awk '/^URIs:/{for(i=2;i<=NF;i++) print $i}' | grep -v -- '-security' | grep '/debian/\?$' | head -n 1
    )
    if [ -z "$uri" ]; then
        uri=$({ cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
            awk '$1=="deb"{for(i=2;i<=NF;i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' | grep -v -- '-security' | head -n 1)
    fi
    [ -n "$uri" ] || { say "no Debian archive address in the machine's apt sources"; exit 1; }
    : >"$aptdir/sources.list"
    for suite in "$@"; do
        echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main" >>"$aptdir/sources.list"
    done
    apt_src apt-get update >&2
    touch "$aptdir/ready"
}
