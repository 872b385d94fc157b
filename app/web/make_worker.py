#!/usr/bin/python3
"""Makes the site's service worker: sw.js with the build's name and the files it keeps
written above it. The build's name is a hash of every file kept, so that any change to
the site is a new build whose worker fetches it anew.

  make_worker.py SITE_DIR SW.js OUT.js FILE...

FILE names a file of SITE_DIR, as the site's page asks for it ("./" is index.html).
"""

import hashlib
import json
import os
import sys

from make_page import read, write


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    site, source, out, files = argv[1], argv[2], argv[3], argv[4:]
    digest = hashlib.sha256()
    for name in sorted(files):
        path = os.path.join(site, "index.html" if name == "./" else name)
        digest.update(name.encode() + b"\0" + read(path, "rb") + b"\0")
    build = {"hash": digest.hexdigest()[:16], "files": files}
    write(out, f"const SORORI_BUILD = {json.dumps(build)};\n\n" + read(source))


if __name__ == "__main__":
    main(sys.argv)
