// Automatic record codes (prefix, year, number) that stay unique within a module, even for
// records made in the same millisecond, as an import makes them.
import type { DescripteurModule } from './catalogue';
import type { ValeursFiche } from './fiche';

/** Prefix, local year, hyphen and the last four digits of the millisecond clock (e.g. CAI-2026-4821). */
export function genererCode(prefixe: string, maintenant: Date = new Date()): string {
  return `${prefixe}${maintenant.getFullYear()}-${String(maintenant.getTime()).slice(-4)}`;
}

interface Curseur {
  chiffres: number;
  suivant: number;
}

export class CodesAutomatiques {
  private readonly pris = new Set<string>();
  private readonly curseurs = new Map<string, Curseur>();

  /** `fiches`: the module's records as they are now; their codes are taken. */
  constructor(module: DescripteurModule, fiches: Iterable<ValeursFiche> = []) {
    const cles = module.champs.filter((c) => c.auto?.genre === 'code').map((c) => c.cle);
    if (cles.length === 0) return;
    for (const fiche of fiches) {
      for (const cle of cles) {
        const v = fiche[cle];
        if (v !== undefined && v !== null && v !== '') this.pris.add(String(v));
      }
    }
  }

  /**
   * The clock's code when it is free; otherwise the next free number after the last one given
   * for that prefix and year, on four digits, then on five once the four are all taken, and so on.
   */
  nouveau(prefixe: string, maintenant: Date = new Date()): string {
    const horloge = genererCode(prefixe, maintenant);
    if (!this.pris.has(horloge)) return this.prendre(horloge);
    const racine = horloge.slice(0, horloge.length - 4);
    const curseur = this.curseurs.get(racine) ?? { chiffres: 4, suivant: Number(horloge.slice(-4)) + 1 };
    this.curseurs.set(racine, curseur);
    for (;;) {
      const etendue = 10 ** curseur.chiffres;
      for (let essai = 0; essai < etendue; essai++) {
        const numero = curseur.suivant % etendue;
        curseur.suivant = numero + 1;
        const code = racine + String(numero).padStart(curseur.chiffres, '0');
        if (!this.pris.has(code)) return this.prendre(code);
      }
      curseur.chiffres++;
      curseur.suivant = 0;
    }
  }

  private prendre(code: string): string {
    this.pris.add(code);
    return code;
  }
}
