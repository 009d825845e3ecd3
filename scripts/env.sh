# Sourced by the scripts: puts the Node.js that setup installed (if any) on PATH.
if [ -x /opt/mavelo-node/bin/node ]; then
  case ":$PATH:" in *":/opt/mavelo-node/bin:"*) ;; *) export PATH="/opt/mavelo-node/bin:$PATH" ;; esac
fi
