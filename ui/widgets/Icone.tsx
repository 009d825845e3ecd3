// An SVG icon of public/icones, decorative (empty alternative text); shared by the viewer and the screens.
export function Icone({ nom, taille = 16, classe }: { nom: string; taille?: number; classe?: string }) {
  return (
    <img
      class={classe ? `mavelo-icone ${classe}` : 'mavelo-icone'}
      src={`/icones/${nom}.svg`}
      alt=""
      width={taille}
      height={taille}
      aria-hidden="true"
      draggable={false}
    />
  );
}
