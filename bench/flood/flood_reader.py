#!/usr/bin/python3
# A screen reader's ear for the flood benchmark: listens on the AT-SPI bus
# for text inserted into any object, as a reader does, and fetches nothing
# more. Writes "ready" to the file given once it listens; on SIGTERM prints
# how many insert events and characters it heard.
import signal
import sys

import pyatspi

heard = {"events": 0, "chars": 0}


def inserted(event):
    heard["events"] += 1
    if isinstance(event.any_data, str):
        heard["chars"] += len(event.any_data)


def stop(*_):
    print("reader_heard_events: %d events" % heard["events"], flush=True)
    print("reader_heard_chars: %d chars" % heard["chars"], flush=True)
    pyatspi.Registry.stop()


pyatspi.Registry.registerEventListener(inserted, "object:text-changed:insert")
signal.signal(signal.SIGTERM, stop)
with open(sys.argv[1], "w") as ready:
    ready.write("ready\n")
pyatspi.Registry.start()
