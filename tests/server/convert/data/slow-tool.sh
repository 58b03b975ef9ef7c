#!/bin/sh
# Stands in for a converting program that never finishes; leaves its process id beside itself.
echo $$ > "$(dirname "$0")/slow-tool.pid"
exec sleep 120
