"""The layout every written content file uses: JSON with one object per line where it fits,
so the files stay readable and diffable. Shared by the generators and scripts/format-content."""
import json


def compact(value, depth=0):
    """The text of `value`, nested objects and lists broken over lines only where they do not
    fit in 100 columns."""
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + 2 * depth <= 100 or not isinstance(value, (dict, list)):
        return flat
    pad = "  " * (depth + 1)
    if isinstance(value, list):
        items = [pad + compact(v, depth + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + "  " * depth + "]"
    items = [pad + json.dumps(k, ensure_ascii=False) + ": " + compact(v, depth + 1)
             for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + "  " * depth + "}"


def write(path, data):
    path.write_text(compact(data) + "\n")
