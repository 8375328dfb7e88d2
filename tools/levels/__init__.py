"""The designed levels, one table per chapter, read by tools/gen_levels.py."""
