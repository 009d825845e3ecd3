// The organisation identity in use by the running application: every document is built from
// it, and whoever shows it hears when it changes (a save, a restore).
import { structureParDefaut, type Structure } from './structure';

let courante: Structure = structureParDefaut();
const abonnes = new Set<(s: Structure) => void>();

export function structureCourante(): Structure {
  return courante;
}

export function definirStructureCourante(s: Structure): void {
  courante = s;
  for (const f of [...abonnes]) f(s);
}

export function abonnerStructureCourante(f: (s: Structure) => void): () => void {
  abonnes.add(f);
  return () => {
    abonnes.delete(f);
  };
}
