' Legacy.bas: compiled with every script the editor runs, without being part of it. Public
' procedures, variables and constants written here are available to all scripts.
