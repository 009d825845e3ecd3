// The terminal command that installs a verified Debian package by hand, for desktops
// that have no program to open one.

/** A word for a POSIX shell: single-quoted, each ' written as '\''. */
export function motShell(texte: string): string {
  return `'${texte.replace(/'/g, `'\\''`)}'`;
}

/**
 * `sudo apt install` with the package's path. apt takes an argument as a file only when it
 * holds a "/", so a bare or relative name is prefixed with "./".
 */
export function commandeInstallationManuelle(chemin: string): string {
  const fichier = chemin.startsWith('/') || chemin.startsWith('./') || chemin.startsWith('../') ? chemin : `./${chemin}`;
  return `sudo apt install ${motShell(fichier)}`;
}
