#!/usr/bin/env bash
# Makes a self-signed certificate for localhost in the given folder, once.
# Developer builds trust it for the start URL's host; release builds never do.
set -euo pipefail
dir=${1:?usage: make-dev-cert.sh FOLDER}
mkdir -p "$dir"
if [ ! -s "$dir/localhost.pem" ] || [ ! -s "$dir/localhost.key" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$dir/localhost.key" -out "$dir/localhost.pem" 2>/dev/null
fi
echo "$dir/localhost.pem"
