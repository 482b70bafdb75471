#!/usr/bin/env python3
"""Usage: compare-golden.py OLD.json NEW.json

Old and new result files, member by member: everything outside the summary
must be identical (numbers compared as their text), and in the summary every
old member must keep its value and place; prints what was added or changed."""
import json, sys
def load(p):
    return json.load(open(p), parse_float=str, parse_int=str)
old, new = load(sys.argv[1]), load(sys.argv[2])
ok = True
if list(old) != list(new): ok = False; print("  top-level members differ:", list(old), list(new))
for k in old:
    if k != "summary" and old[k] != new.get(k):
        ok = False; print("  DIFFERS outside the summary:", k)
so, sn = old["summary"], new["summary"]
for k in so:
    if k not in sn:
        ok = False; print("  removed:", k)
    elif so[k] != sn[k]:
        if isinstance(so[k], list) and sn[k][:len(so[k])] == so[k]:
            for w in sn[k][len(so[k]):]: print("  %s: appended %r" % (k, w[:90] + "..."))
        else:
            ok = False; print("  CHANGED:", k, so[k], "->", sn[k])
for k in sn:
    if k not in so: print("  added:", k, "=", sn[k])
if [k for k in sn if k in so] != list(so): ok = False; print("  ORDER of the old members changed")
print("  => results and old summary members unchanged" if ok else "  => DIFFERENCES")
