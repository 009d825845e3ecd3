// An empty table row standing for the rows of a long list that are not drawn.
export function LigneEspace({ hauteur, colonnes }: { hauteur: number; colonnes: number }) {
  if (hauteur <= 0) return null;
  return (
    <tr aria-hidden="true" style={{ height: `${hauteur}px` }}>
      <td colSpan={colonnes} />
    </tr>
  );
}
