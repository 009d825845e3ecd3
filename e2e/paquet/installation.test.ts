// The Debian package as installed: its executable, unpacked into a root of its own,
// opens the window on its page under the names its desktop entry announces, writes
// nothing beside itself, and removing then installing it again keeps the records.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { APP_BINARY, DesktopApp, ecranXvfb } from '../support/desktop';
import { AIDES, attendre, initialiserAvecExemples } from '../desktop/parcours';

const identite = JSON.parse(readFileSync('identity.json', 'utf8')) as Record<string, string>;

function environnement(nom: string): string {
  const valeur = process.env[nom];
  if (!valeur) throw new Error(`${nom} is not set: run scripts/test-package.sh`);
  return valeur;
}
const PAQUET = environnement('MAVELO_PACKAGE');
const RACINE = environnement('MAVELO_INSTALL_ROOT');

const banc = ecranXvfb();

// What dpkg does on an install or an upgrade: the package's files at the same paths,
// whatever was there before gone.
function installer(): void {
  rmSync(RACINE, { recursive: true, force: true });
  mkdirSync(RACINE, { recursive: true });
  execFileSync('dpkg-deb', ['-x', PAQUET, RACINE]);
}

const fichiers = (dossier: string): string[] => readdirSync(dossier, { recursive: true }).map(String).sort();

function entreeBureau(cle: string): string {
  const entree = readFileSync(join(RACINE, 'usr/share/applications', `${identite.identifier}.desktop`), 'utf8');
  const ligne = entree.split('\n').find((l) => l.startsWith(`${cle}=`));
  if (!ligne) throw new Error(`no ${cle} in the desktop entry`);
  return ligne.slice(cle.length + 1);
}

// An X property of the main window, found by its title; empty while it is not mapped.
function proprieteFenetre(propriete: string): string {
  try {
    return execFileSync('xprop', ['-display', banc.display.name, '-name', identite.productName, '-len', '64', propriete], {
      stdio: ['ignore', 'pipe', 'ignore'],
    }).toString();
  } catch {
    return '';
  }
}

describe('the installed package', () => {
  it('opens its window on its page, under the class and icon of its desktop entry', async () => {
    installer();
    expect(APP_BINARY).toBe(join(RACINE, 'usr/bin', entreeBureau('Exec')));
    const avant = fichiers(RACINE);
    const app = await DesktopApp.launch(banc.display);
    try {
      await expect.poll(() => app.url()).toBe(`${identite.uriScheme}://${identite.uriHost}/${identite.startPage}`);
      await attendre(app, `texte().includes("Initialisation de l'appareil maître")`);
      const classe = entreeBureau('StartupWMClass');
      await expect.poll(() => proprieteFenetre('WM_CLASS')).toContain(`"${classe}", "${classe}"`);
      // The window takes its icon by name from the package's hicolor theme (put on
      // XDG_DATA_DIRS by the script): the name is the entry's, and the file is there.
      expect(entreeBureau('Icon')).toBe(identite.identifier);
      await expect.poll(() => proprieteFenetre('_NET_WM_ICON')).toMatch(/^_NET_WM_ICON\(CARDINAL\) = /);
      banc.display.screenshot('paquet-premier-demarrage.png');
    } finally {
      await app.quit();
    }
    expect(fichiers(RACINE)).toEqual(avant);
  });

  it('keeps the records in the user data folder when the package is removed and installed again', async () => {
    installer();
    const premiere = await DesktopApp.launch(banc.display);
    const home = premiere.home;
    try {
      await initialiserAvecExemples(premiere, '135792', 'Quartier Moungali');
    } finally {
      await premiere.quit();
    }
    expect(existsSync(join(home, '.local', 'share', identite.identifier))).toBe(true);

    installer();
    const seconde = await DesktopApp.launch(banc.display, home);
    try {
      await attendre(seconde, `texte().includes('Saisissez votre code PIN à 6 chiffres') && !!bouton("Déverrouiller l'application")`);
      await seconde.run(`${AIDES}
        saisir('Code PIN (6 chiffres) *', '135792');
        bouton("Déverrouiller l'application").click();`);
      await attendre(seconde, `texte().includes('Tableau de bord — Quartier Moungali') && total() === '15'`);
    } finally {
      await seconde.quit();
    }
  });
});
