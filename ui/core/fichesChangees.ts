// Records of a table written outside the screen that lists them (a conflict settled in the
// dialog over it): the screens showing that table read it again.
type Ecouteur = (table: string) => void;

const ecouteurs = new Set<Ecouteur>();

export function signalerFichesChangees(table: string): void {
  for (const f of [...ecouteurs]) f(table);
}

export function abonnerFichesChangees(f: Ecouteur): () => void {
  ecouteurs.add(f);
  return () => {
    ecouteurs.delete(f);
  };
}
